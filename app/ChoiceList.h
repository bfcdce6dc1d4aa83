// Editable lists that show only the values in use. The windows read their lists by the selected
// index alone, so a list must never show text that is not its selected item.
#pragma once

class QComboBox;

// Makes `list` (editable or not; it becomes editable) take typed text as a choice of its items:
// when the list loses focus or on Enter, text that equals an item exactly (case and spaces
// included) selects that item as a click would, so currentIndexChanged and the list's handler run;
// any other text goes back to the selected item's text (empty when nothing is selected). Nothing
// typed is inserted and nothing is completed while typing.
void keepToItems(QComboBox* list);
