#pragma once
// What a screen reader finds in the toolkit's widgets: the windows as frames,
// dialogs and alerts named by their titles, picture buttons named by their
// lettering and pressable, masked words spelt out, and the key catcher as a
// named panel rather than a text field.
namespace zunt::ui {

// Installs the interfaces once; every widget of the toolkit calls it.
void InstallAccessibleFactory();

} // namespace zunt::ui
