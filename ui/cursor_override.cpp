/*
 * Pushes a cursor onto Qt's application-wide override stack and pops it on destruction, so nested
 * scopes unwind in order.
 */
#include "ui/cursor_override.h"

#include <QCursor>
#include <QGuiApplication>

namespace tarvelin::ui {

CursorOverride::CursorOverride(Qt::CursorShape shape) {
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

CursorOverride::~CursorOverride() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace tarvelin::ui
