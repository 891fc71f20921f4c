Dim x
x = 1 ' один
