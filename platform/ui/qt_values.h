// Qt's values for the runtime's own: GBK texts, Windows colours and font choices.
#pragma once

#include "platform/ui/form.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

namespace platform::ui {

/// Decodes GBK bytes through the code-page layer.
QString qstring_from_gbk(std::string_view gbk);

/// A colour value as Qt's colour; system colours come from the application's palette.
QColor qcolor_from(Colour colour);

/// The system font that `font` chooses.
QFont qfont_for(FontChoice font);

} // namespace platform::ui
