#pragma once
// Combo boxes as a screen reader on Linux needs them. Qt 6.4's AT-SPI bridge
// gives a combo box no Selection interface (QAccessibleSelectionInterface
// comes with Qt 6.5), and Orca looks for a combo box's value there or in its
// text: without either it reads "Baud rate: combo box" with no value, and
// nothing when Up or Down change the entry. Installed once, every combo box of
// the program is presented as Qt presents it (its list as the child, "open the
// list" as its action) and in addition:
//   - its current entry is its text (read only), which Orca reads as the value;
//   - when the entry changes while it has the keyboard and its list is closed,
//     the entry of the list is reported focused, as the open list reports it:
//     the screen reader reads the new entry out. The keyboard stays on the box.
namespace dalvo {

void InstallComboBoxAccessibility();

}  // namespace dalvo
