#pragma once

// "Supprimer...": what the Delete key removes. The values are the ones the dialog ends with.
enum class DeleteChoice : int { instance = 1148, object = 7, cancel = 2 };

// Asks through the installed runner (the Qt dialog unless replaced).
DeleteChoice askDeleteChoice();

// The dialog itself, modal over the main frame.
DeleteChoice runDeleteChoiceDialog();

// Replaces the dialog (tests answer it); null restores the Qt dialog.
using DeleteChoiceRunner = DeleteChoice (*)();
void setDeleteChoiceRunner(DeleteChoiceRunner runner);
