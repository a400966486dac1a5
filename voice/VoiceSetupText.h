#pragma once

#include <string>

// The box shown when "-vocal" cannot listen: what failed first (a speech layer code), named with
// the file or folder it concerns, so that the user knows what to put where.
struct CvoiceSources {
    std::string grammar;      // the grammar file, as this system names it
    std::string inputFile;    // the recording heard in place of a microphone; empty: none
    std::string modelFolder;  // the recogniser's acoustic model
};

std::string voiceDisabledText(int failure, const CvoiceSources& sources);
