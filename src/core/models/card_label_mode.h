// What a grid card shows under its thumbnail.
#pragma once

enum class CardLabelMode { title, filename, none };
