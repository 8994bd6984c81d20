// The simulator's request parser: arbitrary bytes on the line, with pauses, under every check
// setting. Each input byte pair is a delay step and a line byte.

#include <cstddef>
#include <cstdint>

#include "SimProtocolServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize < 1)
        return 0;
    TSimServerSettings settings;
    const uint8_t mode = AData[0];
    if (mode & 0x80) {
        static const TSimCheckType checks[] = {TSimCheckType::None, TSimCheckType::Crc16Type1,
                                               TSimCheckType::Crc16Type2, TSimCheckType::SumModFF};
        settings.Check = checks[mode & 3];
        settings.AddressWidth = 1 + ((mode >> 2) & 3);
    }
    settings.MaxPayload = 16 + (mode & 0x70) * 4;
    TSimRegulator regulator{TSimRegulatorSettings{}};
    TSimProtocolServer server(regulator, settings);
    double now = 0;
    for (size_t i = 1; i + 1 < ASize; i += 2) {
        now += AData[i] < 0xF0 ? 0.1 : (AData[i] - 0xEF) * 10.0; // mostly back to back, some pauses
        if (auto reply = server.Receive(AData[i + 1], now)) {
            if (reply->Bytes.empty() || reply->AtMs < now)
                __builtin_trap();
            now = reply->AtMs;
        }
    }
    return 0;
}
