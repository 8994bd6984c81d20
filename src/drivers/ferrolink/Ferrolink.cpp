// The driver's exports: the general plug-in set and the driver set over TCom instances.

#include "Com.h"
#include "DriverExports.h"

DEFINE_DRIVER_EXPORTS(TCom, u"8E9B1C5B-FA27-4CF0-B48D-AB8FE37F594B", u"FTDI USB port driver", SerialLineDriverFlags)
