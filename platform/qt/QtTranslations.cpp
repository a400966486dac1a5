#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

std::unique_ptr<QTranslator> installQtFrench() {
    auto french = std::make_unique<QTranslator>();
    if (!french->load(QLocale(QLocale::French), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(french.get()))
        return nullptr;
    // Its destructor takes it out of the application again.
    return french;
}

}  // namespace platform
