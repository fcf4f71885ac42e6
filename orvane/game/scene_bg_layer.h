#pragma once
// Marks the scenery background layer of the play field; the scenery movers sit below it.
// The one class of the game outside the Orvane namespace.
#include "engine/scene/object.h"

class SceneBgLayer : public engine::Component {};
