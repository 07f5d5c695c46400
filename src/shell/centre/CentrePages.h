#pragma once
// The pages of the shell itself: the finance centre (the home page), the report centre and the
// knowledge page. The controller gives their registered classes these factories before the ones the
// screens installed, which may replace them.

class TPageRegistry;

void SetCentrePageFactories(TPageRegistry &registry);
