Function Shown()
  Dim list, i, s
  Set list = J7F.CreateActiveX("{033EDFAB-0644-4499-9B0A-D576449BC731}").Screen.Panels
  s = ""
  For i = 1 To list.Count
    If list(i).Visible Then s = s & "1" Else s = s & "0"
  Next
  Shown = s
End Function
