Function Report()
  Dim app, scr, list
  Set app = J7F.CreateActiveX("{033EDFAB-0644-4499-9B0A-D576449BC731}")
  Set scr = app.Screen
  Set list = scr.Panels
  Report = list.Count & ";" & list(1).Name & ";" & scr.SidePr
  scr.SidePr = "tlbr"
End Function
Function Side()
  Side = J7F.CreateActiveX("{033EDFAB-0644-4499-9B0A-D576449BC731}").Screen.SidePr
End Function
