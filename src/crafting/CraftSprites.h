// The icon type the craft stations, menus and views pass around; icons come from ResourcesHelper.
#pragma once

#include "inventory/ResourcesHelper.h"

using SpritePtr = ResourcesHelper::SpritePtr;
