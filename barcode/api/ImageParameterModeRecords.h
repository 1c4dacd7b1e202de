#pragma once

#include <cstddef>
#include <string>

// Small mode records that only the run-time image and format parameters
// hold. The trailing texts are carried along and read by nothing.

// Colours grouped before localization; mode 2 has a sensitivity.
struct ColourClusteringModeStruct {
    static constexpr int kDefaultSensitivity = 5;

    int mode = 0;
    int sensitivity = kDefaultSensitivity;
    std::string firstText;
    std::string secondText;
    std::string reservedTexts[3];
};

// Text beside a code; mode 1 gives the region, relative to the code.
struct AccompanyingTextRecognitionModeStruct {
    int mode = 0;
    int regionTop = 0;
    int regionBottom = 0;
    int regionLeft = 0;
    int regionRight = 0;
    std::string reservedTexts[3];
};

// Where intermediate results are kept; only modes 2 and 4 write them to a
// folder.
struct IntermediateResultSavingModeStruct {
    // Longest folder path kept, in bytes.
    static constexpr std::size_t kMaxFolderPathLength = 479;

    static bool KeepsFolder(int mode) { return mode == 2 || mode == 4; }

    int mode = 1;
    std::string folderPath;
    int recordsetSizeOfLatestImages = 0;
    std::string reservedTexts[3];
};

struct TextAssistedCorrectionModeStruct {
};
