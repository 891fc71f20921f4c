Function Twice(x)
  Twice = 2 * x
End Function
