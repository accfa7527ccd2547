#pragma once

class QWidget;

// A maintenance control ("del ObjArt", "Erledigen") is shown only while the
// program runs in service mode (the start parameter "+SM"), whatever rights
// the user holds. It carries the property "serviceModeOnly", so that every
// such control of the windows alive can be found.
void ShowInServiceModeOnly(QWidget& control);
