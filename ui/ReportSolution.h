#pragma once

#include "SolutionTexts.h"

#include <vector>

class TReportDocument;

// The exact solution as a section of the report: its heading, then the page «Решение»'s
// blocks in their order, each table after its caption and kept with it.
void AddSolutionSection(TReportDocument& report, const std::vector<SolutionBlock>& blocks);
