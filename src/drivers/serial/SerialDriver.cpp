// The serial-port driver's exports: the general plug-in set and the driver set over TSerialCom
// instances.

#include "DriverExports.h"
#include "SerialCom.h"

DEFINE_DRIVER_EXPORTS(TSerialCom, u"9A6F0A05-5612-4A4E-9D2D-908F56B39579", u"Serial port driver",
                      SerialLineDriverFlags)
