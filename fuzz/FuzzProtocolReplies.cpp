// The Lumen protocol's reply handling: the scripted driver plug-in, loaded by path as in the
// program, answers every request with the next piece of the fuzz input (a length byte, then
// that many bytes; nothing left is silence). Reads, writes, downloads, boot mode, reset and the
// protocol's settings document are driven with the check, address width and message size the
// input picks.
//
// Input: operation, settings byte, data length, then the replies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ComDriver.h"
#include "ProtoLumen.h"
#include "ScriptedDriver.h"

namespace {

struct TReplies {
    const uint8_t* Next = nullptr;
    const uint8_t* End = nullptr;
};

TReplies GReplies;

TDynBytes NextReply(uint32_t, const TDynBytes&) {
    if (GReplies.Next >= GReplies.End)
        return {};
    const size_t length = std::min<size_t>(*GReplies.Next++, GReplies.End - GReplies.Next);
    TDynBytes reply(GReplies.Next, GReplies.Next + length);
    GReplies.Next += length;
    return reply;
}

struct TStack {
    TStack() {
        if (!Script.Loaded())
            __builtin_trap();
        Script.SetResponder(NextReply);
        Driver = CreatePlugin<TComDriver>(TScriptedDriver::Path());
        Proto = std::make_unique<TComProtoLumen>(true);
        Proto->SetErrorDelay(0);
        Proto->SetDriver(Driver.get());
        if (!Proto->Connect())
            __builtin_trap();
    }
    TScriptedDriver Script;
    std::unique_ptr<TComDriver> Driver;
    std::unique_ptr<TComProtoLumen> Proto;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static TStack stack;
    if (ASize < 3)
        return 0;
    TComProtoLumen& proto = *stack.Proto;
    const uint8_t operation = AData[0] % 7;
    const uint8_t settings = AData[1];
    proto.SetErrorDelay(0); // a loaded settings document may have changed it
    proto.SetCRCType(TComProtoLumenCRCType(settings & 3));
    proto.SetAddressRange(1 + ((settings >> 2) & 3));
    proto.SetMaxMsgSize(8 << ((settings >> 4) & 7)); // 8 .. 1024
    const size_t length = 1 + AData[2];
    GReplies = {AData + 3, AData + ASize};

    const uint32_t address = 0x40;
    TDynBytes data(length, 0x5A);
    switch (operation) {
    case 0:
        if (proto.Read(address, data) && data.size() != length)
            __builtin_trap(); // a successful read delivers exactly what was asked for
        break;
    case 1: proto.Write(address, data, true); break;
    case 2: proto.Write(address, data, false); break;
    case 3: proto.Download(address, data); break;
    case 4: proto.BootMode(); break;
    case 5: proto.Reset(); break;
    case 6: {
        const std::string document(reinterpret_cast<const char*>(AData + 3), ASize - 3);
        if (proto.PropLoad(document.substr(0, document.find('\0')))) {
            std::string saved;
            if (!proto.PropSave(saved) || !proto.PropLoad(saved))
                __builtin_trap();
        }
        break;
    }
    }
    GReplies = {};
    return 0;
}
