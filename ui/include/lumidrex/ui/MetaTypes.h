#pragma once
// Registers the widget kit's classes with Qt's meta-type system (Application does it too).

namespace lumidrex::ui {

void register_meta_types();

}  // namespace lumidrex::ui
