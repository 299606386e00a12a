#pragma once
// Which flows' velocities a model reads. The Gauss-point, element and node
// velocities of a flow are made only where something reads them: another
// process, an output, a source term, a medium law or a coupled subsystem.
// A model of groundwater or liquid flow alone whose outputs name no velocity
// keeps none: its flow processes make no Gauss-point records and compute no
// velocities.

// True when anything of the model as read may read the velocities of its
// flows (see above); conservative: what is not known to leave them unread
// reads them.
bool ModelReadsFlowVelocities();
// Sets velocities_read of every process of the registry, before the processes
// are created.
void MarkFlowVelocityReaders();
