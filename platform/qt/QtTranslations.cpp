#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool installQtFrench() {
    // The application owns it, so that it lasts as long as the texts it gives.
    auto* french = new QTranslator(QCoreApplication::instance());
    if (!french->load(QLocale(QLocale::French), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete french;
        return false;
    }
    return QCoreApplication::installTranslator(french);
}

}  // namespace platform
