Function Main(a)
  Main = Twice(a)
End Function
