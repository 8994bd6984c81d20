#include "ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void UseToolkitTexts(const std::string& ALocaleName) {
    // Owned by the application object, so it lives as long as the texts it provides.
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (ALocaleName.empty())
        return;
    auto translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QString("qtbase_") + QString::fromStdString(ALocaleName),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}
