/*
 * Gives Qt's meta-type system the widget classes, so that they can be found by type name and their
 * pointers carried in a QVariant.
 */
#include "lumidrex/ui/MetaTypes.h"

#include <QMetaType>

#include "lumidrex/ui/AlertBox.h"
#include "lumidrex/ui/Application.h"
#include "lumidrex/ui/FocusWatcher.h"
#include "lumidrex/ui/ImageView.h"
#include "lumidrex/ui/Slider.h"
#include "lumidrex/ui/SliderTextInput.h"
#include "lumidrex/ui/TextEdit.h"
#include "lumidrex/ui/Tool.h"
#include "lumidrex/ui/ToolHeader.h"

namespace lumidrex::ui {

void register_meta_types() {
  // FocusWatcher and ToolHeader can also be created by type (QMetaType::create).
  qRegisterMetaType<FocusWatcher>("FocusWatcher");
  // Creating by type needs a constructor callable without arguments; the default title and style
  // provide that here, as the default parent does for FocusWatcher.
  qRegisterMetaType<ToolHeader>("lumidrex::ui::ToolHeader");
  qRegisterMetaType<Application*>();
  qRegisterMetaType<AlertBox*>();
  qRegisterMetaType<FocusWatcher*>();
  qRegisterMetaType<ToolHeader*>();
  qRegisterMetaType<Tool*>();
  qRegisterMetaType<Slider*>();
  qRegisterMetaType<SliderTextInput*>();
  qRegisterMetaType<TextEdit*>();
  qRegisterMetaType<ImageView*>();
}

}  // namespace lumidrex::ui
