// The last run's data saved from the charts' menus, for a spreadsheet or R: the same tables
// the batch mode's --distribution and --convergence write (ExperimentData), in the user's
// decimal separator.
#include "Unit1.h"

#include "DecimalSeparator.h"
#include "ExperimentData.h"
#include "FileAccess.h"
#include "TFileDialog.h"

#include <optional>
#include <string>

namespace {

const char* const DataFilter = "Таблицы CSV (*.csv);;Все файлы (*)";

} // namespace

void TForm1::SaveDistributionDataClick(TObject*) {
    if (!runData_)
        throw EExperimentDataError("Данных опытов пока нет: сначала нажмите «Смоделировать».");
    const std::optional<std::string> path =
        ChooseFile(this, TFileDialogKind::Save, "Сохранить данные опытов", DataFilter,
                   "данные опытов.csv", "csv");
    if (!path)
        return;
    // As the chart shows the run: the exact chances only beside the exact line.
    const LengthLaw* law = ShowExactCheck->Checked() ? &runData_->law : nullptr;
    SaveFileSafely(
        *path, DistributionTable(runData_->lengths, law, runData_->shortest, DecimalSeparator()));
}

void TForm1::SaveConvergenceDataClick(TObject*) {
    if (!runData_)
        throw EExperimentDataError("Данных сходимости пока нет: сначала нажмите «Смоделировать».");
    const std::optional<std::string> path =
        ChooseFile(this, TFileDialogKind::Save, "Сохранить данные сходимости", DataFilter,
                   "сходимость.csv", "csv");
    if (!path)
        return;
    SaveFileSafely(*path,
                   ConvergenceTable(runData_->lengths, runData_->shortest, DecimalSeparator()));
}
