#pragma once

// Polarisation of the link, for the spherical-earth diffraction of the ITU methods
// (P.452-18 § 4.2.2.1 eq. (30b)).

namespace morrowen::itu {

enum class Polarisation { Horizontal, Vertical };

} // namespace morrowen::itu
