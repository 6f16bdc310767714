#pragma once
// The dialogs of the single-table window (SingleCF.h) installed into its seams:
// the query dialog and its saved schemes (QvQBEForm.h through QBERunner.h),
// the options dialog (OptionsCF.h) and colour management (QvColorQBE.h). The
// window's library sits below these dialogs, so a program module installs them
// at start-up and uninstalls them at shut-down.
//
//   query dialog  made once per window, owned by it, prepared with its data
//                 module; saving, deleting or renaming a scheme in the dialog
//                 rebuilds the window's scheme menu
//   schemes       a saved scheme is loaded into the window's dialog; a scheme
//                 text the dialog cannot read shows the dialog's "open failed"
//                 line and the command stops (EAbort)
//   options       the options dialog for the window's user; its seven states
//                 come back to the window after OK
//   colours       a `TColorManagement` owned by the window ("ColorRules") over
//                 its cdsMain and cdsMainColor; the colour filter reloads cdsMain
//                 with the last query's condition and order. An unreadable rule
//                 document is logged and the window shows without colours.

// Sets the four seams. Installing again replaces them.
void InstallSingleWindowServices();
// Empties the four seams; windows still open keep their dialogs.
void UninstallSingleWindowServices();
