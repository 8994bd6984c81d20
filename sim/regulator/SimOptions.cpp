/*
 * Parses a list of key=value items into TSimOptions. Each key goes to a parser that writes its
 * target only when the value is valid. Items that fail are collected into one error text, while
 * the valid ones still take effect. The environment reader starts from default options and applies
 * the same parser.
 */
#include "SimOptions.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
bool ParseDouble(const std::string& AText, double& AValue)
{
    char* end = nullptr;
    double v = std::strtod(AText.c_str(), &end);
    // Rejects empty text, trailing characters and NaN.
    if (AText.empty() || *end != 0 || !(v == v))
        return false;
    AValue = v;
    return true;
}

// A value that is not negative; AValue is left alone otherwise.
bool ParseNonNegative(const std::string& AText, double& AValue)
{
    double v;
    if (!ParseDouble(AText, v) || v < 0)
        return false;
    AValue = v;
    return true;
}

bool ParseRate(const std::string& AText, double& AValue)
{
    double v;
    if (!ParseDouble(AText, v) || v < 0 || v > 1)
        return false;
    AValue = v;
    return true;
}

bool ParseInt(const std::string& AText, long long ALow, long long AHigh, long long& AValue)
{
    char* end = nullptr;
    // Base 0 accepts hex and octal prefixes: "0x10" gives 16 and "010" gives 8.
    long long v = std::strtoll(AText.c_str(), &end, 0);
    if (AText.empty() || *end != 0 || v < ALow || v > AHigh)
        return false;
    AValue = v;
    return true;
}

bool ParseBool(const std::string& AText, bool& AValue)
{
    if (AText == "1" || AText == "on" || AText == "yes" || AText == "true") {
        AValue = true;
        return true;
    }
    if (AText == "0" || AText == "off" || AText == "no" || AText == "false") {
        AValue = false;
        return true;
    }
    return false;
}

// "h:mm" or "h:mm:ss" to seconds after midnight.
bool ParseTimeOfDay(const std::string& AText, double& ASeconds)
{
    unsigned h = 0, m = 0, s = 0;
    char tail = 0;
    // "7:30" gives n = 2 and 27000 s; "7" (n = 1) and "7:30:15x" (n = 4) are rejected.
    int n = std::sscanf(AText.c_str(), "%u:%u:%u%c", &h, &m, &s, &tail);
    if (n < 2 || n > 3 || h > 23 || m > 59 || s > 59)
        return false;
    ASeconds = h * 3600.0 + m * 60.0 + s;
    return true;
}

bool ParseCheck(const std::string& AText, std::optional<TSimCheckType>& ACheck)
{
    // "auto" leaves the optional empty.
    if (AText == "auto")
        ACheck.reset();
    else if (AText == "none")
        ACheck = TSimCheckType::None;
    else if (AText == "crc1")
        ACheck = TSimCheckType::Crc16Type1;
    else if (AText == "crc2")
        ACheck = TSimCheckType::Crc16Type2;
    else if (AText == "sum")
        ACheck = TSimCheckType::SumModFF;
    else
        return false;
    return true;
}

// Returns false for an unknown key or an invalid value; in both cases the target is left
// unchanged.
bool Apply(const std::string& AKey, const std::string& AValue, TSimOptions& O)
{
    long long i = 0;
    auto& f = O.Faults;
    if (AKey == "timing")
        return ParseBool(AValue, O.Link.Timing);
    if (AKey == "echo")
        return ParseBool(AValue, O.Link.Echo);
    if (AKey == "accel")
        return ParseNonNegative(AValue, O.Server.Acceleration);
    if (AKey == "start")
        return ParseTimeOfDay(AValue, O.Regulator.StartTimeOfDayS);
    if (AKey == "devices") {
        if (!ParseInt(AValue, 0, 8, i))
            return false;
        O.Devices = int(i);
        return true;
    }
    if (AKey == "seed") {
        // Parsed as signed, so the largest seed accepted is INT64_MAX.
        if (!ParseInt(AValue, 0, INT64_MAX, i))
            return false;
        O.Regulator.Seed = uint64_t(i);
        return true;
    }
    if (AKey == "check")
        return ParseCheck(AValue, O.Server.Check);
    if (AKey == "addr") {
        if (AValue == "auto") {
            O.Server.AddressWidth = 0;
            return true;
        }
        if (!ParseInt(AValue, 1, 4, i))
            return false;
        O.Server.AddressWidth = int(i);
        return true;
    }
    if (AKey == "baud") {
        if (AValue == "auto") {
            // "auto" and "0" both give 0, which the link reads as following the host's rate.
            O.Link.DeviceBaud = 0;
            return true;
        }
        if (!ParseInt(AValue, 0, 12000000, i))
            return false;
        O.Link.DeviceBaud = uint32_t(i);
        return true;
    }
    if (AKey == "faultwrite") {
        // -1 turns the write-address filter off.
        if (!ParseInt(AValue, -1, 0xFFFFFFFFLL, i))
            return false;
        O.Faults.WriteAddress = i;
        return true;
    }
    if (AKey == "ignore") {
        if (!ParseInt(AValue, -1, 0xFFFFFFFFLL, i))
            return false;
        O.Regulator.IgnoredAddress = i;
        return true;
    }
    if (AKey == "maxmsg") {
        if (!ParseInt(AValue, 1, 65535, i))
            return false;
        O.Server.MaxPayload = int(i);
        return true;
    }
    if (AKey == "procms")
        return ParseNonNegative(AValue, O.Server.ProcessingMs);
    if (AKey == "restartms")
        return ParseNonNegative(AValue, O.Server.RestartMs);
    if (AKey == "corrupt")
        return ParseRate(AValue, f.CorruptRate);
    if (AKey == "drop")
        return ParseRate(AValue, f.DropRate);
    if (AKey == "truncate")
        return ParseRate(AValue, f.TruncateRate);
    if (AKey == "wrongcode")
        return ParseRate(AValue, f.WrongCodeRate);
    if (AKey == "slow")
        return ParseRate(AValue, f.SlowRate);
    if (AKey == "slowms")
        return ParseNonNegative(AValue, f.SlowMs);
    if (AKey == "vanish")
        return ParseRate(AValue, f.VanishRate);
    // Goes to the link's VanishMs, the length of time the link keeps a vanished device away.
    if (AKey == "vanishms")
        return ParseNonNegative(AValue, O.Link.VanishMs);
    if (AKey == "novolt") {
        if (!ParseInt(AValue, 0, 7, i))
            return false;
        O.VoltageMissing = uint8_t(i);
        return true;
    }
    if (AKey == "sensorfail")
        return ParseBool(AValue, O.SensorFailed);
    if (AKey == "fw") {
        // Exactly four characters: the first two are the firmware type and the last two the
        // version.
        if (AValue.size() != 4)
            return false;
        O.Regulator.FWType[0] = AValue[0];
        O.Regulator.FWType[1] = AValue[1];
        O.Regulator.FWVersion[0] = AValue[2];
        O.Regulator.FWVersion[1] = AValue[3];
        return true;
    }
    if (AKey == "pv")
        return ParseNonNegative(AValue, O.Regulator.Environment.PvPeakW);
    if (AKey == "clouds")
        return ParseBool(AValue, O.Regulator.Environment.Clouds);
    return false;
}
} // namespace

bool SimParseOptions(const std::string& AText, TSimOptions& AOptions, std::string& AError)
{
    // Commas and semicolons become spaces, so "timing=off,echo;drop=0.1" splits into three items.
    std::string text = AText;
    for (char& c : text)
        if (c == ',' || c == ';')
            c = ' ';
    std::istringstream in(text);
    std::string item;
    AError.clear();
    while (in >> item) {
        auto eq = item.find('=');
        std::string key = eq == std::string::npos ? item : item.substr(0, eq);
        // A bare key stands for "on", so "echo" sets Echo. A numeric key given bare fails to parse
        // and is reported.
        std::string value = eq == std::string::npos ? "on" : item.substr(eq + 1);
        if (!Apply(key, value, AOptions))
            AError += (AError.empty() ? "" : ", ") + item;
    }
    return AError.empty();
}

TSimOptions SimOptionsFromEnvironment()
{
    TSimOptions options;
    const char* text = std::getenv("TRELLION_SIM");
    std::string error;
    // Without the variable, the defaults stay. Invalid items go to stderr, and the valid ones stay
    // applied.
    if (text && !SimParseOptions(text, options, error))
        std::fprintf(stderr, "TRELLION_SIM: ignored: %s\n", error.c_str());
    return options;
}
