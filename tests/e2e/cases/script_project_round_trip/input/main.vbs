Function Main(a)
  Main = Twice(a) + 1
End Function
Function Hello()
  Hello = "привет"
End Function
