Dim total
total = 0 ' сумма
For i = 1 To 10
  total = total + i
Next
MsgBox "Итого: " & total
