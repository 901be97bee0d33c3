// CubeForge: writes the look of a plug-in instance, handed over as a state file, into .cube
// LUT files chosen in a save dialog.

#include "lumidrex/cubeforge/CubeForge.h"
#include "lumidrex/cubeforge/Modals.h"

int main(int argc, char** argv) {
  lumidrex::cubeforge::ExecModals modals;
  return lumidrex::cubeforge::run_cubeforge(argc, argv, modals);
}
