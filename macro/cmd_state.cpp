/*
 * Holds the command loop's shared record; stopping the timer clears only its mark.
 */
#include "macro/cmd_state.h"

CMD_STATE cmd_state{};

void autowakeup_stop() { cmd_state.wakeup_running = 0; }
