// The drag-and-drop service over the toolkit's drag and drop (XDND on X11): DoDragDrop runs a
// QDrag that offers the data object's file list as text/uri-list, fetched only when a target asks
// for it; a registered widget's drag events become IDropTarget calls.
#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <map>

#include "DragDropService.h"

class QDropEvent;
class QMimeData;

namespace tarvelo {

// MK_ bits of a button and modifier state, and of the toolkit's current one.
uint32_t KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
uint32_t CurrentKeyState();

class QtDragDropService : public QObject, public TDragDropService {
  public:
    HRESULT DoDragDrop(IDataObject* dataObject, IDropSource* source, uint32_t okEffects,
                       uint32_t* effect) override;

  protected:
    void OnRegistered(HWND window) override;
    void OnRevoked(HWND window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool HandleTargetEvent(QWidget* widget, QEvent* event);

    // The data object wrapping the toolkit's data of the drag over each registered widget.
    std::map<QObject*, ComPtr<IDataObject>> FOver;
};

// An IDataObject over a drag's toolkit data: CF_HDROP when it carries local file URLs, rendered
// as a wide DROPFILES block of their paths.
ComPtr<IDataObject> WrapMimeData(const QMimeData* mime);

}  // namespace tarvelo
