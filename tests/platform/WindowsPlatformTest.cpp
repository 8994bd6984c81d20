// What the Windows units must do beyond what every platform shares, checked against the system's
// own view where one exists (run under Wine on the build machine).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "AppendFile.h"
#include "Clock.h"
#include "CodePage.h"
#include "DynLib.h"
#include "FileRead.h"
#include "Folders.h"
#include "SafeFile.h"
#include "Threads.h"

namespace fs = std::filesystem;

namespace {

// The non-ASCII letters and the dash make every path below depend on correct UTF-8 and
// wide-character conversion rather than the narrow code page.
const std::string CzechName = "Měření č. 1 – žluťoučký kůň";

// Goes through std::u8string so the bytes are taken as UTF-8. A plain std::string would be read in
// the system's narrow code page on Windows.
fs::path U8(const std::string& AUtf8) { return fs::path(std::u8string(AUtf8.begin(), AUtf8.end())); }

// Binary mode keeps "\r\n" as two bytes, so content comparisons are exact.
std::string ReadAll(const fs::path& APath) {
    std::ifstream in(APath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of its own under the temporary folder, with a Czech name, removed afterwards.
class WindowsFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() / U8("trellion-čeština-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(FFolder, ec);
    }
    // Turns the path back into a UTF-8 std::string, the form the functions under test take.
    std::string Utf8(const fs::path& APath) const {
        const std::u8string text = APath.u8string();
        return std::string(text.begin(), text.end());
    }
    fs::path FFolder;
};

TEST_F(WindowsFilesTest, SafeReplacementUnderCzechNames) {
    const fs::path target = FFolder / U8(CzechName + ".xml");
    // A new file, then one that exists: both end with the whole new content and nothing beside.
    for (const std::string content : {"první", "druhý obsah, delší než první"}) {
        // On the first pass the file does not exist yet; on the second, the existing content is
        // replaced.
        ASSERT_EQ(ReplaceFileContent(Utf8(target), content), "");
        EXPECT_EQ(ReadAll(target), content);
    }
    // Exactly one entry means no temporary file was left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1);

    // A file another program holds open without sharing cannot be replaced: the old content
    // stays, nothing is left beside it, and the reason is readable UTF-8.
    HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Share mode 0 denies every other opener, so the replacement below has to fail.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string error = ReplaceFileContent(Utf8(target), "třetí");
    CloseHandle(held);
    EXPECT_NE(error, "");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(error)), error); // valid UTF-8
    EXPECT_EQ(ReadAll(target), "druhý obsah, delší než první");
    // Every entry in the folder must be the target itself, so no temporary survives the failed
    // save.
    for (const auto& entry : fs::directory_iterator(FFolder))
        EXPECT_EQ(entry.path(), target);

    // A folder that does not exist.
    EXPECT_NE(ReplaceFileContent(Utf8(FFolder / U8("chybí") / "a.xml"), "x"), "");
}

TEST_F(WindowsFilesTest, AppendFileUnderACzechName) {
    const fs::path file = FFolder / U8(CzechName + ".csv");
    TAppendFile out;
    // Create and Append return an empty string on success and an error text otherwise.
    ASSERT_EQ(out.Create(Utf8(file)), "");
    EXPECT_EQ(out.Append("čas;výkon\r\n"), "");
    EXPECT_EQ(out.Append("1;2\r\n"), "");
    out.Close();
    // Both rows arrive in order with their "\r\n" untouched.
    EXPECT_EQ(ReadAll(file), "čas;výkon\r\n1;2\r\n");
    EXPECT_NE(out.Create(Utf8(FFolder / U8("chybí") / "a.csv")), "");
}

TEST_F(WindowsFilesTest, OnlyRegularFilesOfTheirSizeAreRead) {
    const fs::path regular = FFolder / U8(CzechName + ".xml");
    std::ofstream(regular) << "<a/>";
    const fs::path large = FFolder / "large.xml";
    // One byte over MaxDocumentFileSize, so the default limit reports fsTooLarge, while the larger
    // limit at the end of the test reads the same file.
    std::ofstream(large) << std::string(MaxDocumentFileSize + 1, 'x');
    // A pipe whose server never writes: reading it would wait for ever.
    const std::wstring pipeName = L"\\\\.\\pipe\\trellion-fileread-" + std::to_wstring(GetCurrentProcessId());
    // Nothing ever writes to this outbound pipe. A reader that opened and read it would hang, so
    // the pipe case only passes if the file kind is checked before any reading.
    HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const struct {
        std::string File;
        TFileReadStatus Status;
        const char* Says;
    } cases[] = {
        {Utf8(regular), fsOk, ""},
        {Utf8(FFolder / U8("chybí.xml")), fsMissing, "does not exist"},
        {Utf8(FFolder / U8("chybí") / "a.xml"), fsMissing, "does not exist"},
        {Utf8(FFolder), fsNotRegular, "is a folder"},
        {"NUL", fsNotRegular, "is a device"},
        {Utf8(fs::path(pipeName)), fsNotRegular, "is a pipe"},
        {Utf8(large), fsTooLarge, "is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const TFileRead read = ReadRegularFile(c.File);
        EXPECT_EQ(read.Status, c.Status) << c.File;
        EXPECT_EQ(read.Content, c.Status == fsOk ? "<a/>" : "") << c.File;
        if (c.Status != fsOk) {
            // rfind with position 0 checks a prefix: the error must start with the quoted file
            // name followed by a space.
            EXPECT_EQ(read.Error.rfind("\"" + c.File + "\" ", 0), 0u) << read.Error;
            EXPECT_NE(read.Error.find(c.Says), std::string::npos) << read.Error;
        }
    }
    // The pipe stays open through the loop so that its name exists while it is checked.
    CloseHandle(pipe);
    // Passing a limit one byte larger accepts the same file, so the limit is the second argument.
    EXPECT_EQ(ReadRegularFile(Utf8(large), MaxDocumentFileSize + 1).Status, fsOk);
}

TEST_F(WindowsFilesTest, BareLibraryNamesComeFromTheProgramFolderNeverTheCurrentOne) {
    // The D2XX stand-in copied into the current folder under a name nothing else has.
    const char* simDir = std::getenv("TRELLION_SIM_DIR");
    ASSERT_NE(simDir, nullptr);
    // The copy sits only in the folder that becomes current, under a name nothing else uses.
    fs::copy_file(U8(simDir) / "ftd2xx.dll", FFolder / "trellion_probe.dll");
    const fs::path before = fs::current_path();
    fs::current_path(FFolder);
    // A bare name must not be found in the current folder.
    EXPECT_EQ(LoadLib("trellion_probe.dll"), nullptr);
    // Loading the same file by its full path succeeds, so the failure above comes from where
    // LoadLib searches, not from the file.
    TLibHandle byPath = LoadLib(Utf8(FFolder / "trellion_probe.dll"));
    EXPECT_NE(byPath, nullptr) << LibError();
    FreeLib(byPath);

    // The driver plug-in beside this test is found by its bare name from anywhere.
    TLibHandle driver = LoadLib(LibFileName("ferrolink"));
    // Restores the current folder before the assertion, so a failure does not leave the process
    // inside a folder that TearDown removes.
    fs::current_path(before);
    ASSERT_NE(driver, nullptr) << LibError();
    // The buffer is larger than MAX_PATH to allow for long paths. GetModuleFileNameW returns the
    // number of characters written, which bounds the string.
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(reinterpret_cast<HMODULE>(driver), path, DWORD(std::size(path)));
    // The module that the bare name loaded lies in the program folder.
    EXPECT_EQ(fs::path(std::wstring(path, n)).parent_path(), U8(ProgramFolder()));
    EXPECT_NE(LibSymbol(driver, "GetDescription"), nullptr);
    FreeLib(driver);
    // On Windows the library name gets only the ".dll" suffix.
    EXPECT_EQ(LibFileName("ferrolink"), "ferrolink.dll");
}

TEST(WindowsPlatform, DocumentsFolderIsTheKnownFolder) {
    const std::string documents = SystemDocumentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(fs::is_directory(U8(documents))) << documents;
    EXPECT_EQ(DocumentsFolder(), documents);
    // The folder comes without a trailing separator, and JoinPath adds exactly one "\\".
    EXPECT_NE(documents.back(), '\\');
    EXPECT_EQ(PathDelim(), '\\');
    EXPECT_EQ(JoinPath("C:\\a", "b.xml"), "C:\\a\\b.xml");
}

TEST(WindowsPlatform, ProgramFolderHoldsThisTest) {
    // platform_tests.exe is this test's own executable.
    EXPECT_TRUE(fs::exists(U8(ProgramFolder()) / "platform_tests.exe")) << ProgramFolder();
}

// The code page conversion follows the system's ANSI code page, whichever it is.
TEST(WindowsPlatform, AnsiConversionAgreesWithTheSystem) {
    // ASCII is the same in every code page, so only bytes 0x80 to 0xFF are checked. Bytes the code
    // page does not map, including a lone lead byte, make MultiByteToWideChar fail with
    // MB_ERR_INVALID_CHARS and are skipped.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wide = 0;
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1)
            continue;
        const std::string utf8 = Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(wide)));
        EXPECT_EQ(AnsiToUtf8(std::string(1, byte)), utf8) << b;
        EXPECT_EQ(Utf8ToAnsi(utf8), std::string(1, byte)) << b;
    }
    // The test expects "?" for a character that the system's ANSI code page cannot hold.
    EXPECT_EQ(Utf8ToAnsi("漢"), "?");
}

TEST(WindowsPlatform, ThreadNamesReachTheSystem) {
    using TGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // GetThreadDescription is looked up at run time rather than linked, so the test still loads,
    // and skips, where kernel32 does not export it.
    const auto getDescription = reinterpret_cast<TGetThreadDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (!getDescription)
        GTEST_SKIP() << "this system keeps no thread descriptions";
    std::string seen;
    // Runs in a fresh thread so the main thread's name is untouched, and reads the description
    // back from the same thread that set it.
    std::thread([&] {
        SetCurrentThreadName("Komunikace č. 1");
        PWSTR text = nullptr;
        if (SUCCEEDED(getDescription(GetCurrentThread(), &text)) && text)
            seen = Utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
        // The description string is allocated by the system and freed with LocalFree. If it was
        // never set, text is null.
        LocalFree(text);
    }).join();
    EXPECT_EQ(seen, "Komunikace č. 1");
}

TEST(WindowsPlatform, LocalOffsetMatchesTheTimeZone) {
    TIME_ZONE_INFORMATION zone{};
    const DWORD state = GetTimeZoneInformation(&zone);
    // Bias is in minutes, with UTC equal to local time plus the bias. Central European summer
    // time, for example, has Bias -60 and DaylightBias -60, giving -120 and an expected offset of
    // +7200 seconds.
    long bias = zone.Bias + (state == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0);
    EXPECT_EQ(LocalOffsetSeconds(std::time(nullptr)), -bias * 60);
    const double before = MonotonicMs();
    SleepMs(20);
    // 19 rather than 20 leaves 1 ms for the resolution of the clock and the sleep.
    EXPECT_GE(MonotonicMs() - before, 19.0);
}

} // namespace
