#pragma once
// How CubeForge runs its modal windows: the program shows them and waits for the user; a
// test build answers them instead (offscreen, a modal window would wait for ever).

#include <QStringList>
#include <string>

class AlertBox;
class QFileDialog;

namespace lumidrex::cubeforge {

inline constexpr char kErrorText[] = "Lumidrex CubeForge error";
inline constexpr char kLutHint[] =
    "To generate a LUT,  please select the color space of the timeline or the Camera Profile in the Input "
    "section,  and check if a Film Profile is selected";

class Modals {
 public:
  virtual ~Modals() = default;
  // Shows the error box until it is closed.
  virtual void run(AlertBox& box) = 0;
  // Shows the save dialog; the chosen paths in order, none when it was cancelled.
  virtual QStringList run(QFileDialog& dialog) = 0;
};

// The program's own: both shown modally with exec().
class ExecModals : public Modals {
 public:
  void run(AlertBox& box) override;
  QStringList run(QFileDialog& dialog) override;
};

// An AlertBox with kErrorText and message as informative text, run through modals.
void show_error(Modals& modals, const std::string& message);

}  // namespace lumidrex::cubeforge
