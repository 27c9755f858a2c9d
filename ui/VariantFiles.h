#pragma once

#include "CellTexts.h"
#include "Variants.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The files a teacher hands out for a group: a matrix file per variant («вариант-01.csv» …, as
// the program saves a matrix), the task sheets («задания.pdf», a page a variant: its number,
// matrix, graph and task) and the answer key («ответы.pdf»). The same request gives the same
// bytes: the PDFs carry no date.
struct VariantsRequest {
    MatrixTexts source;
    int count = 30;
    uint32_t number = 0;
    int denominator = DefaultVariantDenominator;
    std::string folder;
    // The source's file name, for the command in the answer key that makes them again; empty
    // for the window's grid.
    std::string sourceName;
};

inline constexpr const char* TaskSheetsName = "задания.pdf";
inline constexpr const char* AnswerKeyName = "ответы.pdf";

struct ComposedFile {
    std::string path;
    std::string contents;
};

// Every file, made in memory, refused as MakeVariants refuses. `progress` hears (variants done,
// count) as they are made, and cancels with EAbort where it returns false.
std::vector<ComposedFile> ComposeVariantFiles(const VariantsRequest& request,
                                              const std::function<bool(int, int)>& progress = {});

// The names of the files that exist already with other contents than those to be saved.
std::vector<std::string> ClashingFiles(const std::vector<ComposedFile>& files);
// «В папке «…» уже есть файлы с другим содержимым: «вариант-01.csv», …», the first few named.
std::string ClashingFilesText(const std::string& folder, const std::vector<std::string>& names);

// All or none, as a report and its matrix are saved.
void SaveVariantFiles(const std::vector<ComposedFile>& files);
