#pragma once

#include "Chain.h"
#include "TButton.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TStringGrid.h"

#include <cstdint>

// The program's one window: the matrix size, the transition matrix in a grid, the number of
// experiments, and the mean the simulation returns.
class TForm1 : public TForm {
public:
    TForm1();

    TStringGrid* StringGrid1;
    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1;
    TButton* Button2;
    TLabel* Label2;
    TLabel* Label6;
    TEdit* Edit2;
    TLabel* Label4;
    TEdit* Edit3;
    TLabel* Label3;
    TEdit* Edit4;
    TLabel* Label5;
    TEdit* Edit5;

    void Button2Click(TObject* Sender);
    void FormCreate(TObject* Sender);
};

extern TForm1* Form1;
