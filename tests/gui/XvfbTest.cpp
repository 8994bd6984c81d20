// The real program as a process on a virtual X server: it starts against the simulator and its
// main window appears.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TrellionProcess, ShowsItsMainWindowUnderXvfb) {
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = QString::fromLocal8Bit(qgetenv("TRELLION_BIN_DIR")) + "/trellion";
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    const QString marker = home.filePath("shown");
    const QString windows = home.filePath("windows.txt");
    // The program writes the marker once its window is visible; then the X server's window
    // tree is listed (when xwininfo is there) and the program is stopped.
    const QString script = QString(
        "\"$TRELLION\" --simulate & pid=$!\n"
        "for i in $(seq 300); do [ -s \"$MARKER\" ] && break; sleep 0.1; done\n"
        "if command -v xwininfo >/dev/null; then xwininfo -root -tree > \"$WINDOWS\"; fi\n"
        "kill $pid; wait $pid\n"
        "exit 0\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("HOME", home.path());
    env.insert("XDG_DOCUMENTS_DIR", home.path());
    env.insert("TRELLION", program);
    env.insert("MARKER", marker);
    env.insert("WINDOWS", windows);
    env.insert("TRELLION_SHOWN_MARKER", marker);
    env.insert("TRELLION_SIM", "timing=off");
    process.setProcessEnvironment(env);
    process.start(xvfb, {"-a", "bash", "-c", script});
    ASSERT_TRUE(process.waitForFinished(60000)) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile(marker).size() > 0) << process.readAllStandardError().toStdString();
    QFile list(windows);
    if (list.open(QIODevice::ReadOnly)) {
        const QString tree = QString::fromUtf8(list.readAll());
        EXPECT_TRUE(tree.contains("Trellion Multilingual")) << tree.toStdString();
    }
}
