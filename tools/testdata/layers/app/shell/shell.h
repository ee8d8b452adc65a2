// The shell of the checker's sample tree.
#pragma once
