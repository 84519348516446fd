#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/menu.h"

namespace bw {

class Button;
class Label;

// A menu of a few options of a way of working (the onion skin, the precision cursor), a row
// each: a choice among named values, a button each with the chosen one lit, or a number with
// steps down and up. The scene builds the rows; the menu keeps them showing what `get` gives.
class OptionsMenu : public Menu {
public:
    struct Row {
        std::function<int()> get;
        std::function<void(int)> set;
        // A choice: each value with its button.
        std::vector<std::pair<int, Button*>> choices;
        // A number: from min to max by step, with its buttons and its readout.
        int min = 0, max = 0, step = 1;
        Button* less = nullptr;
        Button* more = nullptr;
        Label* value = nullptr;
        std::function<std::string(int)> format;
    };

    // Called once per frame while open: the rows show the values now.
    void Update() override;
    // Wires a row's buttons to its value and keeps it.
    void AddRow(Row row);
    const std::vector<Row>& rows() const { return rows_; }

    // Scene input: the looks of a chosen and of a plain choice.
    Rgba chosenColor{0.31f, 0.616f, 1.0f, 1};
    Rgba plainColor{0.165f, 0.176f, 0.212f, 1};

protected:
    void OnOpen() override { Update(); }

private:
    std::vector<Row> rows_;
};

}  // namespace bw
