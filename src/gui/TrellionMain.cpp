// trellion [--simulate] [FILE.gvz]: the configuration program.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ComThreads.h"
#include "Folders.h"
#include "FormatSettings.h"
#include "MainForm.h"
#include "ProgramInfo.h"
#include "ProgramSettings.h"
#include "Project.h"
#include "SimulatorLoader.h"
#include "Synchronize.h"
#include "WheelGuard.h"

namespace {
// Regional formats of the user's locale for the items' text forms.
TFormatSettings LocaleFormats() {
    const QLocale locale;
    TFormatSettings f;
    const QString decimal = locale.decimalPoint();
    f.DecimalSeparator = decimal.size() == 1 && decimal[0].unicode() < 128 ? decimal[0].toLatin1() : '.';
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const int d = date.indexOf('d'), m = date.indexOf('M'), y = date.indexOf('y');
    f.DateOrder = (y >= 0 && y < d && y < m) ? doYMD : (m >= 0 && m < d ? doMDY : doDMY);
    for (const QChar c : date)
        if (!c.isLetter() && c.unicode() < 128) {
            f.DateSeparator = c.toLatin1();
            break;
        }
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    for (const QChar c : time)
        if (!c.isLetter() && !c.isSpace() && c.unicode() < 128) {
            f.TimeSeparator = c.toLatin1();
            break;
        }
    return f;
}

constexpr const char* HelpText = R"(Usage: trellion [--simulate] [FILE.gvz]

Configures and monitors a Gravon regulator: live values, the configuration (read, edit, check,
write, keep in files), output tests and firmware updates.

FILE.gvz, when it names an existing file, is loaded as a configuration file before the window
appears. Without --simulate the program talks to the regulator through the driver chosen in
the window's connection group: the FTDI driver (needs the chip vendor's D2XX library,
libftd2xx.so) or the serial-port driver (/dev/ttyUSB0; the user must be in the dialout group).
The settings are kept in Kestrova/Trellion M/trellion.xml in the user's documents folder.
The command-line program trellion-cli does the same without a window.

Options:
  --simulate    use the built-in simulated regulator instead of a real one
  --help        this text
  --version     the program's version

Environment:
  TRELLION_SIM          options of the simulated regulator: link timing, time acceleration,
                        faults, firmware identification, number of devices
                        (for example TRELLION_SIM="accel=600,start=10:00")
  TRELLION_SIM_DIR      folder of the simulated USB converter library
)";

// Lets a script see that the window is up (TRELLION_SHOWN_MARKER names a file to create) and
// take a picture of it (TRELLION_SCREENSHOT names a PNG, written a moment after showing).
void WatchShow(TMainForm& AForm) {
    const QByteArray marker = qgetenv("TRELLION_SHOWN_MARKER");
    const QByteArray shot = qgetenv("TRELLION_SCREENSHOT");
    if (marker.isEmpty() && shot.isEmpty())
        return;
    auto* poll = new QTimer(&AForm);
    QObject::connect(poll, &QTimer::timeout, &AForm, [&AForm, poll, marker, shot] {
        if (!AForm.isVisible())
            return;
        poll->stop();
        if (!marker.isEmpty()) {
            QFile file(QString::fromLocal8Bit(marker));
            if (file.open(QIODevice::WriteOnly))
                file.write(AForm.winId() ? QByteArray::number(static_cast<qulonglong>(AForm.winId())) : "shown");
        }
        if (!shot.isEmpty())
            QTimer::singleShot(1500, &AForm, [&AForm, shot] { AForm.grab().save(QString::fromLocal8Bit(shot)); });
    });
    // Often enough that a script timing the start-up sees the window within a few ms.
    poll->start(5);
}
} // namespace

int main(int argc, char* argv[]) {
    // Answered before anything else, without a display or a settings folder.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(HelpText, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("trellion %s\n", VersionText().c_str());
            return 0;
        }
    }
    // Computed before any window exists, so a language file never changes them.
    ProgramTitle();
    SettingsPaths();

    bool simulate = false;
    TMainFormSetup setup;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--simulate")
            simulate = true;
        else
            setup.Args.push_back(arg);
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    InstallWheelGuard(app);
#ifdef TRELLION_APP_ID
    // The installed desktop entry and icon: the desktop shows the window under its menu entry.
    QGuiApplication::setDesktopFileName(TRELLION_APP_ID);
    QApplication::setWindowIcon(QIcon::fromTheme(TRELLION_APP_ID));
#endif
    SetMainThread();
    SetWakeMainThread([&app] {
        QMetaObject::invokeMethod(&app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    });
    SetDefaultFormatSettings(LocaleFormats());

    if (simulate) {
        const std::string folder = SimulatorFolder();
        const std::string error = LoadSimulator(folder);
        if (!error.empty())
            std::fprintf(stderr, "trellion: cannot load the simulator from %s: %s\n", folder.c_str(), error.c_str());
    }

    int result = 0;
    {
        TMainForm form(setup);
        form.OnTerminate = [&result] {
            result = 1;
            QTimer::singleShot(0, [] { QApplication::exit(1); });
        };
        form.SetDefaults();
        WatchShow(form);
        QTimer::singleShot(0, &form, [&form] { form.StartUp(); });
        // Lets a script measure the program while it polls: connect as soon as start-up is done.
        if (qEnvironmentVariableIsSet("TRELLION_CONNECT_AT_START"))
            QTimer::singleShot(0, &form, [&form] {
                if (form.Loaded())
                    form.ACConnectExecute();
            });
        // ... and to measure it minimised.
        if (qEnvironmentVariableIsSet("TRELLION_START_MINIMIZED"))
            QTimer::singleShot(0, &form, [&form] { form.showMinimized(); });
        // ... and while it records (Record, into the save folder).
        if (qEnvironmentVariableIsSet("TRELLION_RECORD_AT_START"))
            QTimer::singleShot(0, &form, [&form] {
                if (auto* record = form.findChild<QAction*>("ACRecord"); record && form.Loaded())
                    record->trigger();
            });
        const int code = app.exec();
        if (result == 0)
            result = code;
    }
    SetWakeMainThread({});
    FreeProjectList();
    FreeComThreads();
    return result;
}
