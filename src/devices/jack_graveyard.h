#pragma once

#include <jack/jack.h>

#include <memory>

namespace pomelux {

/// Keeps a JACK client whose server has gone, with everything its callbacks read, for the rest
/// of the run. libjack (jack2 1.9.21, tried under ASan) only fails jack_deactivate,
/// jack_port_unregister and jack_client_close on such a client as long as no other client of the
/// process was opened since; once one was, or failed to open, each of them crashes. Listing the
/// ports opens a client, so a dead client is never touched again, whichever of ours it is.
void bury(std::shared_ptr<void> client);

/// Ends one of our clients, on the JACK worker: deactivated (which ends its process cycles before
/// what they read is freed) and closed while its server runs, buried once it has gone. `Client`
/// holds the jack_client_t `client` and the flag `dead` that its shutdown callback raises.
template <typename Client>
void dispose(std::shared_ptr<Client> client)
{
    if (!client->dead)
        jack_deactivate(client->client);
    if (client->dead)
        bury(std::move(client));
    else
        jack_client_close(client->client);
}

}  // namespace pomelux
