#include "QtDragDropService.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstring>

#include "GlobalMemory.h"
#include "codec/FileNames.h"

namespace tarvelo {

uint32_t KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    uint32_t keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
    if (mods & Qt::AltModifier) keys |= MK_ALT;
    return keys;
}

uint32_t CurrentKeyState() {
    return KeyStateOf(QGuiApplication::mouseButtons(), QGuiApplication::queryKeyboardModifiers());
}

namespace {

// ---- the source side ----

QList<QUrl> UrlsOf(IDataObject* data) {
    QList<QUrl> urls;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    if (data->GetData(&format, &medium) != S_OK) return urls;
    const uint32_t count = DragQueryFileW(medium.hGlobal, 0xFFFFFFFF, nullptr, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = DragQueryFileW(medium.hGlobal, i, nullptr, 0);
        std::u16string name(length + 1, u'\0');
        name.resize(DragQueryFileW(medium.hGlobal, i, name.data(), length + 1));
        // By the name's bytes: a name that is no UTF-8 reaches the other program as it is.
        urls.push_back(QUrl::fromEncoded(FileUrl(QString::fromStdU16String(name))));
    }
    ReleaseStgMedium(&medium);
    return urls;
}

// Offers text/uri-list when the data object has a file list; asks it for the list only when a
// target reads the data.
class DataObjectMime : public QMimeData {
  public:
    explicit DataObjectMime(IDataObject* data) : FData(data) {
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        FHasFiles = data->QueryGetData(&format) == S_OK;
    }
    QStringList formats() const override { return FHasFiles ? QStringList{"text/uri-list"} : QStringList{}; }
    bool hasFormat(const QString& mime) const override { return FHasFiles && mime == "text/uri-list"; }

  protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        if (!hasFormat(mime)) return {};
        const QList<QUrl> urls = UrlsOf(FData.Get());
        if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
            QByteArray bytes;
            for (const QUrl& url : urls) bytes += url.toEncoded() + "\r\n";
            return bytes;
        }
        QVariantList list;
        for (const QUrl& url : urls) list.push_back(url);
        return list;
    }

  private:
    ComPtr<IDataObject> FData;
    bool FHasFiles = false;
};

// Watches the pointer and keys while the toolkit's drag runs and asks the source, as the OLE loop
// does: Escape or the right button cancel, the left button's release drops.
class SourceWatcher : public QObject {
  public:
    explicit SourceWatcher(IDropSource* source) : FSource(source) {}
    HRESULT last = S_OK;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (last != S_OK) return false;
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Ask(true, CurrentKeyState());
                break;
            case QEvent::MouseButtonPress: {
                const auto* e = static_cast<QMouseEvent*>(event);
                Ask(false, KeyStateOf(e->buttons(), e->modifiers()));
                break;
            }
            case QEvent::MouseMove: {
                const auto* e = static_cast<QMouseEvent*>(event);
                Ask(false, KeyStateOf(e->buttons(), e->modifiers()));
                break;
            }
            case QEvent::MouseButtonRelease: {
                const auto* e = static_cast<QMouseEvent*>(event);
                Ask(false, KeyStateOf(e->buttons(), e->modifiers()));
                break;
            }
            default:
                break;
        }
        return false;  // the toolkit's drag goes on handling the event
    }

  private:
    void Ask(bool escape, uint32_t keys) {
        last = FSource->QueryContinueDrag(escape, keys);
        if (last == DRAGDROP_S_CANCEL && !escape) QDrag::cancel();
    }
    IDropSource* FSource;
};

uint32_t EffectsOf(Qt::DropActions actions) {
    uint32_t e = 0;
    if (actions & Qt::CopyAction) e |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction) e |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction) e |= DROPEFFECT_LINK;
    return e;
}

// ---- the target side ----

class MimeDataObject : public TComObject<IDataObject> {
  public:
    explicit MimeDataObject(const QMimeData* mime) : FMime(mime) {}
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (!f || !m) return E_INVALIDARG;
        *m = STGMEDIUM{};
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        if (!FMime) return E_UNEXPECTED;
        std::vector<std::u16string> paths;
        for (const QUrl& url : FMime->urls())
            if (url.isLocalFile()) {
                // The address's bytes as they are (toLocalFile would make those that are no UTF-8
                // U+FFFD); another host's file is named as Qt names it.
                const QString path = PathFromFileUrl(url.toEncoded());
                paths.push_back((path.isEmpty() ? url.toLocalFile() : path).toStdU16String());
            }
        if (paths.empty()) return DV_E_FORMATETC;
        HGLOBAL block = RenderDropFiles(paths);
        if (!block) return STG_E_MEDIUMFULL;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = block;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override {
        if (!f || f->cfFormat != CF_HDROP || f->dwAspect != DVASPECT_CONTENT || !(f->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        // Files only: addresses of other machines (a browser's picture, an sftp or smb place) are
        // no file list, and a drag of nothing else is refused.
        if (!FMime) return DV_E_FORMATETC;
        for (const QUrl& url : FMime->urls())
            if (url.isLocalFile()) return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
        if (in && out) *out = *in, out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, bool) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(uint32_t, IEnumFORMATETC** e) override {
        if (e) *e = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC*, uint32_t, IAdviseSink*, uint32_t*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT DUnadvise(uint32_t) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA** e) override {
        if (e) *e = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

  protected:
    IID InterfaceId() const override { return IID::IDataObject; }

  private:
    QPointer<const QMimeData> FMime;
};

POINTL ScreenPoint(QWidget* widget, QPointF local) {
    const QPoint p = widget->mapToGlobal(local.toPoint());
    return POINTL{p.x(), p.y()};
}

// Accepts as a copy, or refuses. Qt cannot answer copy to a source that does not offer it (it
// would answer the source's own action, a move, and the source would delete its file), so such
// a drag is refused.
void Answer(QDropEvent* event, uint32_t effect) {
    if ((effect & DROPEFFECT_COPY) && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace

ComPtr<IDataObject> WrapMimeData(const QMimeData* mime) {
    return ComPtr<IDataObject>(new MimeDataObject(mime));
}

HRESULT QtDragDropService::DoDragDrop(IDataObject* dataObject, IDropSource* source, uint32_t okEffects,
                                      uint32_t* effect) {
    if (!dataObject || !source || !effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    QObject* owner = dynamic_cast<QObject*>(source);
    auto* drag = new QDrag(owner ? owner : qApp);
    drag->setMimeData(new DataObjectMime(dataObject));
    QObject::connect(drag, &QDrag::actionChanged, drag,
                     [source](Qt::DropAction action) { source->GiveFeedback(EffectsOf(action)); });
    SourceWatcher watcher(source);
    // Installed once the drag's own loop runs, so that it sees each event before the drag does.
    QTimer::singleShot(0, &watcher, [&watcher] { qApp->installEventFilter(&watcher); });
    Qt::DropActions allowed;
    if (okEffects & DROPEFFECT_COPY) allowed |= Qt::CopyAction;
    if (okEffects & DROPEFFECT_MOVE) allowed |= Qt::MoveAction;
    if (okEffects & DROPEFFECT_LINK) allowed |= Qt::LinkAction;
    const Qt::DropAction action = drag->exec(allowed, Qt::CopyAction);
    qApp->removeEventFilter(&watcher);
    // Not deleted here: a target may still fetch the data after exec has returned (X11 finishes
    // the transfer later, and the toolkit deletes the drag when that transaction ends); otherwise
    // the drag goes with its owner.
    if (watcher.last == S_OK && action != Qt::IgnoreAction) {
        // The toolkit dropped on a release the watcher did not see: the source is asked now.
        watcher.last = source->QueryContinueDrag(false, CurrentKeyState() & ~MK_LBUTTON);
    }
    if (watcher.last != DRAGDROP_S_DROP) return DRAGDROP_S_CANCEL;
    *effect = EffectsOf(action) & okEffects;
    return DRAGDROP_S_DROP;
}

void QtDragDropService::OnRegistered(HWND window) {
    auto* widget = static_cast<QWidget*>(window);
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

void QtDragDropService::OnRevoked(HWND window) {
    auto* widget = static_cast<QWidget*>(window);
    widget->removeEventFilter(this);
    widget->setAcceptDrops(false);
    FOver.erase(widget);
}

bool QtDragDropService::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return HandleTargetEvent(static_cast<QWidget*>(watched), event);
        default:
            return false;
    }
}

bool QtDragDropService::HandleTargetEvent(QWidget* widget, QEvent* event) {
    IDropTarget* target = RegisteredTarget(widget);
    if (!target) return false;
    ComPtr<IDropTarget> hold(target);
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            ComPtr<IDataObject> data = WrapMimeData(e->mimeData());
            FOver[widget] = data;
            uint32_t effect = EffectsOf(e->possibleActions());
            target->DragEnter(data.Get(), CurrentKeyState(), ScreenPoint(widget, e->position()), &effect);
            Answer(e, effect);
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            uint32_t effect = EffectsOf(e->possibleActions());
            target->DragOver(CurrentKeyState(), ScreenPoint(widget, e->position()), &effect);
            Answer(e, effect);
            return true;
        }
        case QEvent::DragLeave:
            target->DragLeave();
            FOver.erase(widget);
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            ComPtr<IDataObject> data = WrapMimeData(e->mimeData());
            uint32_t effect = EffectsOf(e->possibleActions());
            // The pointer's buttons are up at a drop.
            target->Drop(data.Get(), CurrentKeyState() & ~MK_LBUTTON, ScreenPoint(widget, e->position()),
                         &effect);
            FOver.erase(widget);
            Answer(e, effect);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tarvelo
