#include "viewer/app/Caption.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "codec/FileNames.h"
#include "viewer/browse/ThumbnailList.h"

namespace tarvelo {

QString CaptionOf(const QString& shown, const TThumbnailList& list, const QString& filter) {
    // A filter that is on is said, so that a list of five of ninety-one is never taken for the
    // folder.
    const QString filtered = filter.isEmpty() ? QString() : QStringLiteral(" ［%1］").arg(filter);
    if (shown.isEmpty()) return "Tarvelo" + filtered;
    const int at = list.IndexOf(shown);
    QString title = QString::fromUtf8("Tarvelo \u2014 ") + ShownName(QFileInfo(shown).fileName());
    if (at >= 0) title += QString(" (%1/%2)").arg(at + 1).arg(list.Count());
    // A listed file that could not be read, shown empty.
    if (list.IsUnreadable(shown)) title += QCoreApplication::translate("tarvelo::Caption", " ［読めません］");
    if (const int selected = list.SelectedCount(); selected > 1)
        title += QCoreApplication::translate("tarvelo::Caption", "［%n 枚を選択］", nullptr, selected);
    const TMarks marks = list.Marks(shown);
    if (marks.rating) title += " " + QString::fromStdString(StarsText(*marks.rating));
    if (marks.label) title += " [" + QString::fromStdString(*marks.label) + "]";
    return title + filtered;
}

}  // namespace tarvelo
