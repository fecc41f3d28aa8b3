/*
 * Turns the runtime's GBK bytes, packed colours and font choices into the Qt values that
 * window.cpp puts on its windows and buttons.
 */
#include "platform/ui/qt_values.h"

#include "platform/codepage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace platform::ui {

QString qstring_from_gbk(std::string_view gbk) {
    const std::u16string utf16 = platform::gbk_to_utf16(gbk);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

QColor qcolor_from(Colour colour) {
    // The two system colours are matched before any unpacking, because they stand for palette
    // entries and not for red, green and blue bytes.
    if (colour == colour_button_face) {
        return QApplication::palette().color(QPalette::Button);
    }
    if (colour == colour_window_text) {
        return QApplication::palette().color(QPalette::WindowText);
    }
    // Red is the lowest byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QFont qfont_for(FontChoice font) {
    switch (font) {
    case FontChoice::message:
        // QApplication keeps the platform theme's message-box font under this class name.
        return QApplication::font("QMessageBoxLabel");
    case FontChoice::default_gui:
        break;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

} // namespace platform::ui
