#pragma once
// Turns a recipe into samples. Same recipe, same samples: noise comes only from the recipe's seed.

#include <vector>

#include "recipe.h"

namespace sfx {

// Mono at sample_rate, DC-blocked, faded at the end and normalised to the recipe's peak.
// Throws RecipeError when the recipe renders silence.
std::vector<float> render(const Recipe& recipe);

}  // namespace sfx
