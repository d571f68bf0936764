#include "viewer/app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "translations/Translations.h"

namespace tarvelo {

std::string InstallWindowLanguage(QCoreApplication& app) {
    const std::string language = InstallUserLanguage();
    if (language == "C") return language;
    const std::span<const uint8_t> bytes = CatalogueBytesFor(language);
    if (!bytes.empty()) {
        auto* ours = new QTranslator(&app);  // the bytes are the program's own: they outlive it
        if (ours->load(bytes.data(), static_cast<int>(bytes.size())))
            QCoreApplication::installTranslator(ours);
    }
    // Qt's own texts (a dialog's OK and Cancel), from the system's Qt translations when present.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QString::fromStdString(language)), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    return language;
}

}  // namespace tarvelo
