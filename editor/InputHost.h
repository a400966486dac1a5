#pragma once

// Connects the input hook to the editor's windows.
void installInputHost();
