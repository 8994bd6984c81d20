// The boot loader: boot mode, the ready read, downloads into flash, reset into the application
// with the identification of the downloaded image.
#include <gtest/gtest.h>

#include <cstring>

#include "SimMemoryMap.h"
#include "SimProtocolServer.h"
#include "SimTestUtil.h"

namespace {

const auto Crc = TSimCheckType::Crc16Type1;

struct TBootFixture {
    TBootFixture() : Server(Regulator, Settings()) {}
    static TSimServerSettings Settings()
    {
        TSimServerSettings s;
        s.Check = Crc;
        s.AddressWidth = 3;
        s.RestartMs = 100;
        return s;
    }
    std::optional<TBytes> Send(const TBytes& AFrame)
    {
        Now += 200; // past any restart
        std::optional<TBytes> reply;
        for (uint8_t b : AFrame)
            if (auto r = Server.Receive(b, Now))
                reply = r->Bytes;
        return reply;
    }
    std::string Identification()
    {
        auto r = Send(Request(0xF1, 7, 153, 3, Crc));
        if (!r || r->size() < 8)
            return "";
        return {char((*r)[1]), char((*r)[2]), char((*r)[6]), char((*r)[7])};
    }
    // An image of ASize bytes, 0x00.. pattern, optionally with the identification record.
    static TBytes Image(size_t ASize, const char* AId)
    {
        TBytes img(ASize);
        for (size_t i = 0; i < ASize; ++i)
            img[i] = uint8_t(i * 7);
        if (AId) {
            std::memcpy(img.data() + 0x100, "GRFW", 4);
            std::memcpy(img.data() + 0x104, AId, 4);
        }
        return img;
    }
    // Downloads in messages of 64 bytes, as the host splits them.
    bool Download(const TBytes& AImage, uint32_t ABase)
    {
        for (size_t off = 0; off < AImage.size(); off += 64) {
            size_t n = std::min<size_t>(64, AImage.size() - off);
            TBytes part(AImage.begin() + std::ptrdiff_t(off), AImage.begin() + std::ptrdiff_t(off + n));
            auto r = Send(Request(0xFE, uint16_t(n), uint32_t(ABase + off), 3, Crc, part));
            if (!r || *r != TBytes{0xBE})
                return false;
        }
        return true;
    }

    double Now = 0;
    TSimRegulator Regulator;
    TSimProtocolServer Server;
};

TEST(SimBootLoader, DownloadedImageBringsItsIdentification)
{
    TBootFixture f;
    EXPECT_EQ(f.Identification(), "NB16");
    ASSERT_EQ(f.Send(Control(0x37, Crc)), TBytes{0xB7});
    // the ready read: one byte at address 0
    auto ready = f.Send(Request(0xF1, 1, 0, 3, Crc));
    ASSERT_TRUE(ready);
    EXPECT_EQ((*ready)[0], 0xB1);
    TBytes image = TBootFixture::Image(1000, "NB18");
    ASSERT_TRUE(f.Download(image, 0));
    EXPECT_EQ(TBytes(f.Regulator.Flash().begin(), f.Regulator.Flash().begin() + 1000), image);
    ASSERT_EQ(f.Send(Control(0x2C, Crc)), TBytes{0xB7});
    EXPECT_FALSE(f.Regulator.InBootLoader());
    EXPECT_EQ(f.Identification(), "NB18");
    // a plain restart keeps it
    ASSERT_EQ(f.Send(Control(0x2C, Crc)), TBytes{0xB7});
    EXPECT_EQ(f.Identification(), "NB18");
}

TEST(SimBootLoader, ImageWithoutTheRecordKeepsTheIdentification)
{
    TBootFixture f;
    f.Send(Control(0x37, Crc));
    ASSERT_TRUE(f.Download(TBootFixture::Image(600, nullptr), 0));
    f.Send(Control(0x2C, Crc));
    EXPECT_EQ(f.Identification(), "NB16");
    // and one whose record lies elsewhere does not count either
    f.Send(Control(0x37, Crc));
    ASSERT_TRUE(f.Download(TBootFixture::Image(600, "XX99"), 0x1000));
    f.Send(Control(0x2C, Crc));
    EXPECT_EQ(f.Identification(), "NB16");
}

TEST(SimBootLoader, BootLoaderHasNoVariablesAndTheApplicationKeepsItsConfiguration)
{
    TBootFixture f;
    WriteConfig(f.Regulator, {{SimAddr::Output(0, SimAddr::Out::Power), I16(1111)}});
    f.Send(Control(0x37, Crc));
    auto r = f.Send(Request(0xF1, 2, 153, 3, Crc));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[1], 0);
    EXPECT_EQ((*r)[2], 0);
    // a second boot-mode request is confirmed and changes nothing
    EXPECT_EQ(f.Send(Control(0x37, Crc)), TBytes{0xB7});
    EXPECT_TRUE(f.Regulator.InBootLoader());
    f.Send(Control(0x2C, Crc));
    EXPECT_EQ(f.Regulator.Memory().I16(SimAddr::Output(0, SimAddr::Out::Power)), 1111);
}

} // namespace
