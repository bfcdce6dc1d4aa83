/*
 * Fills the label part of a batch request from the parsed options and refuses those that
 * contradict each other. readLabelOptions first has takeValues check each value by itself and
 * store it, then has checkCombinations judge the set as a whole, and last derives the caption
 * source, the columns to import and whether to read the column whole. Each step returns an exit
 * status to stop with, or nothing to go on. The caller must have set request.captions and
 * request.style before, as both are checked here.
 */
#include "LabelOptions.h"

#include <charconv>

#include "CommandSupport.h"
#include "ImportChoices.h"
#include "WorkbookReader.h"

namespace {

// The whole string has to be the number: an empty value, "12x", "+5" and a number too large for 64
// bits all give nothing, as does one outside low to high. Both limits are allowed values.
std::optional<std::int64_t> parseWhole(std::string_view value, std::int64_t low, std::int64_t high) {
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < low || number > high)
        return std::nullopt;
    return number;
}

// Returns the exit status, so that a failed check can report and leave in one statement.
int refuse(const std::string& message) {
    return usageError("batch", message);
}

// Each option's value into recipe; the templates parsed.
std::optional<int> takeValues(const ParsedArguments& parsed, LabelRecipe& recipe, std::string& list) {
    for (const ParsedOption& option : parsed.options) {
        std::string error;
        std::optional<std::int64_t> number;
        // Leaves the parsed value in number and tells whether there is one, so number may be
        // dereferenced only after a successful call.
        const auto whole = [&](std::int64_t low, std::int64_t high) {
            return (number = parseWhole(option.value, low, high)).has_value();
        };
        switch (option.id) {
        case OPT_DATA:
        case OPT_CAPTION_TEMPLATE:
        case OPT_SERIAL: {
            const LabelTemplate::Use use = option.id == OPT_DATA     ? LabelTemplate::Use::Data
                                           : option.id == OPT_SERIAL ? LabelTemplate::Use::Serial
                                                                     : LabelTemplate::Use::Caption;
            std::optional<LabelTemplate> parsedTemplate = LabelTemplate::parse(option.value, use, error);
            if (!parsedTemplate)
                return refuse(option.name + ": " + error);
            // Only captions are held to one line; the templates of --data and --serial are not
            // checked for line breaks here.
            if (use == LabelTemplate::Use::Caption && option.value.find('\n') != std::string::npos)
                return refuse(option.name +
                              ": captions are drawn in one line yet: give a template without a line break");
            (option.id == OPT_DATA     ? recipe.data
             : option.id == OPT_SERIAL ? recipe.serial
                                       : recipe.caption) = std::move(parsedTemplate);
            break;
        }
        case OPT_START:
            // The upper limit does not fit in 32 bits, which is why the numbers are parsed as
            // 64-bit values.
            if (!whole(0, 999999999999))
                return refuse(invalidValue(option));
            recipe.start = *number;
            break;
        case OPT_STEP:
            if (!whole(1, 1000000))
                return refuse(invalidValue(option));
            recipe.step = *number;
            break;
        // Both options write the same field. That is harmless because checkCombinations refuses
        // --count without --serial, and --serial together with --random, so a request that passes
        // has had just one of them.
        case OPT_COUNT:
        case OPT_RANDOM:
            if (!whole(1, MAX_GENERATED_LABELS))
                return refuse(invalidValue(option));
            recipe.count = *number;
            break;
        case OPT_LENGTH:
            if (!whole(1, 40))
                return refuse(invalidValue(option));
            recipe.randomLength = static_cast<int>(*number);
            break;
        case OPT_COPIES:
            if (!whole(1, MAX_COPIES))
                return refuse(invalidValue(option));
            recipe.copies = static_cast<int>(*number);
            break;
        case OPT_COPIES_COLUMN:
            if (const std::optional<int> column = columnOfLetters(option.value))
                recipe.copiesColumn = *column;
            else
                return refuse(invalidValue(option));
            break;
        case OPT_COLLATE:
            recipe.collate = true;
            break;
        case OPT_LIST:
            // An empty name is refused because an empty list later means that no list was asked
            // for.
            if (option.value.empty())
                return refuse("the file for --list is empty");
            list = option.value;
            break;
        }
    }
    return std::nullopt;
}

// The options that go together, and those that do not.
std::optional<int> checkCombinations(const ParsedArguments& parsed, bool perCode, const LabelRecipe& recipe) {
    const auto has = [&](int id) { return hasOption(parsed, id); };
    const bool serial = has(OPT_SERIAL);
    const bool random = has(OPT_RANDOM);
    if (serial && random)
        return refuse("give either --serial or --random, not both");
    if ((serial || random) && !parsed.operands.empty())
        return refuse(std::string(serial ? "--serial" : "--random") +
                      " makes its texts without a workbook: give no FILE");
    // Unequal means that one was given without the other, so this catches both --serial without
    // --count and --count without --serial; the message then names the missing side.
    if (serial != has(OPT_COUNT))
        return refuse(serial ? "--serial needs --count C" : "--count applies to --serial");
    if (random != has(OPT_LENGTH))
        return refuse(random ? "--random needs --length L" : "--length applies to --random");
    // Needs the check above: only then is randomLength known to come from --length. By the limit
    // in the message, 4 characters give 31^4 = 923521 combinations and so at most 923 codes.
    if (random && !randomCodesAllowed(recipe.count, recipe.randomLength))
        return refuse("--random " + std::to_string(recipe.count) + " codes of " + std::to_string(recipe.randomLength) +
                      " characters could be guessed: at most 31^L / 1000 codes; give a larger --length");
    if (has(OPT_DATA) && (serial || random))
        return refuse("--data reads a workbook: it does not go with --serial or --random");
    if (has(OPT_DATA) && has(OPT_COLUMN))
        return refuse("give either --column or --data, not both");
    if (has(OPT_CAPTION_TEMPLATE) && perCode)
        return refuse("--caption-template applies to pages: per-code files have no captions yet");
    // A caption without column fields remains possible for serial and random codes.
    if (recipe.caption && !recipe.caption->columns().empty() && (serial || random))
        return refuse("--caption-template: a serial or random code has no columns to name");
    // --random alone does not make --start or --step useful, but --random with a
    // --caption-template does, since the caption can hold {n}.
    if ((has(OPT_START) || has(OPT_STEP)) && !serial && !has(OPT_DATA) && !has(OPT_CAPTION_TEMPLATE))
        return refuse(std::string(has(OPT_START) ? "--start" : "--step") +
                      " numbers {n}: give --serial, --data or --caption-template");
    if (has(OPT_COPIES) && has(OPT_COPIES_COLUMN))
        return refuse("give either --copies or --copies-column, not both");
    // --copies-column does not satisfy this: collating repeats the whole set a fixed number of
    // times.
    if (has(OPT_COLLATE) && !has(OPT_COPIES))
        return refuse("--collate repeats the set of --copies N: give --copies");
    if (has(OPT_COPIES_COLUMN) && (serial || random))
        return refuse("--copies-column reads a workbook: it does not go with --serial or --random");
    return std::nullopt;
}

} // namespace

std::optional<int> readLabelOptions(const ParsedArguments& parsed, bool perCode, BatchRequest& request,
                                    std::string& list) {
    // A reference into request, so after a refusal the request may be partly filled and should not
    // be used.
    LabelRecipe& recipe = request.labels;
    if (const std::optional<int> status = takeValues(parsed, recipe, list))
        return status;
    // Has to follow takeValues, because the limit on random codes and the check of caption columns
    // read the stored values, not just which options are present.
    if (const std::optional<int> status = checkCombinations(parsed, perCode, recipe))
        return status;
    if (recipe.caption) {
        // Any source already set comes from another caption option, and the template would
        // silently replace it.
        if (request.captions != CaptionSource::None)
            return refuse("give one of --caption, --caption-column and --caption-template");
        request.captions = CaptionSource::Column;
    }
    // Comes after the checks, when the templates and the copies column that decide the imported
    // columns are settled.
    recipe.chooseColumns(request.import);
    if (!list.empty() && request.style.testPage)
        return refuse("--list lists labels: a test page has none");
    // list must be empty on entry when --list is absent, or this would read the whole column for
    // it.
    request.readWhole = !list.empty();
    return std::nullopt;
}
