#include "core/gui/servicemodecontrols.h"

#include "core/gui/rightsgate.h"
#include "core/settings/programsettings.h"

#include <QWidget>

void ShowInServiceModeOnly(QWidget& control) {
    control.setProperty("serviceModeOnly", true);
    RightsGate::setShownByWindow(control, ServiceMode);
}
